#include "runflow/platform.h"
namespace quillmark {
std::unique_ptr<Platform> MakePlatform() { return nullptr; }
}  // namespace quillmark
