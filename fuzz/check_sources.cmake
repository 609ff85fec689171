# The property checks the fuzz targets run, shared by the fuzz project
# (fuzz/CMakeLists.txt) and the replay of kept inputs in the test suite.
set(QUILLMARK_FUZZ_CHECK_SOURCES "")
foreach(name check_detail checks encoding_checks export_check name_checks options_check
             review_page_check rtf_checks run_check typed_export_check wrapped_list_check
             xml_reader)
  list(APPEND QUILLMARK_FUZZ_CHECK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
endforeach()
