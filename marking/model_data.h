#ifndef QUILLMARK_MARKING_MODEL_DATA_H_
#define QUILLMARK_MARKING_MODEL_DATA_H_

#include <string_view>

namespace quillmark {

/// The bytes of the trained tagger model compiled into the program
/// (marking/model_data.cpp, written by tools/mark_train).
std::string_view BuiltInModel();

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_MODEL_DATA_H_
