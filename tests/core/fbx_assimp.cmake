# The FBX tests that use a real FBX reader as their judge link assimp
# (Debian: libassimp-dev).
find_package(assimp REQUIRED)
if(TARGET test_fbx_assimp)
  target_link_libraries(test_fbx_assimp PRIVATE assimp::assimp)
endif()
if(TARGET test_fbx_assimp)
  target_compile_definitions(test_fbx_assimp PRIVATE QUARRION_SAMPLE_DIR="${PROJECT_SOURCE_DIR}/samples/demo")
endif()
