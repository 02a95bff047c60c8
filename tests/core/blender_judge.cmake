# Blender as a judge of every format: the test imports each written file with
# Blender in background mode (tests/blender/import_report.py) and skips when
# Blender is not installed (CI does not install it).
if(TARGET test_blender_judge)
  target_compile_definitions(test_blender_judge PRIVATE
    QUARRION_BLENDER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/blender/import_report.py")
  set_tests_properties(test_blender_judge PROPERTIES TIMEOUT 900)
endif()
