# The FBX tests that use a real FBX reader as their judge link assimp
# (Debian: libassimp-dev).
find_package(assimp REQUIRED)
if(TARGET test_fbx_assimp)
  target_link_libraries(test_fbx_assimp PRIVATE assimp::assimp)
endif()
