# The file layer's tests read the bundled sample and start a reader thread.
if(TARGET test_safe_io)
  target_compile_definitions(test_safe_io PRIVATE QUARRION_SAMPLE_DIR="${PROJECT_SOURCE_DIR}/samples/demo")
  find_package(Threads REQUIRED)
  target_link_libraries(test_safe_io PRIVATE Threads::Threads)
endif()
