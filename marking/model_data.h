#ifndef QUILLMARK_MARKING_MODEL_DATA_H_
#define QUILLMARK_MARKING_MODEL_DATA_H_

#include <string_view>

namespace quillmark {

/// The bytes of the trained tagger model compiled into the program
/// (data/marker-model/model.qmm, written by tools/mark_train; the build
/// turns it into a source with cmake/EmbedModel.cmake).
std::string_view BuiltInModel();

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_MODEL_DATA_H_
