# Helpers that keep each folder's build description next to its code.

# Adds every direct subfolder of DIR that has a CMakeLists.txt.
function(kelvo_add_subdirs dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Sources kept out of the unity batches (see kelvo_library). The files that alone call into the
# window, sound card, image and font libraries compile on their own too: a program that never
# reaches them (the hole simulator, the solver, tools) then links none of those libraries, nor
# the dozens they load at start, which cost such a short-lived process more than its work.
set(KELVO_UNITY_SKIP
  engine/audio/AudioSystem.cpp
  engine/audio/SdlAudioBackend.cpp
  engine/audio/SoundDecoder.cpp
  engine/render/Bitmap.cpp
  engine/render/GLRenderer.cpp
  engine/render/Jpeg.cpp
  engine/ui/Font.cpp
  engine/physics/Rigidbody.cpp
  game/ads/HousePromoPanel.cpp
  game/data/DataManagerMissions.cpp
  game/data/DataManagerTickets.cpp
)
# Libraries whose files build screens with many small file-local helpers of the same names
# (labels, set-active and set-text shorthands): they compile file by file.
set(KELVO_UNITY_SKIP_LIBS kelvo_game_play kelvo_game_scenes)

# kelvo_library(NAME DIRS dir... [DEPS target...] [PRIVATE_DEPS target...])
# A static library made of every .cpp under the given folders.
function(kelvo_library name)
  cmake_parse_arguments(K "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(srcs)
  foreach(d ${K_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  list(SORT srcs)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    if(KELVO_UNITY_LIBS AND NOT name IN_LIST KELVO_UNITY_SKIP_LIBS)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      # In a unity file every source is an included file, so GCC takes a class that holds a type
      # of its file's anonymous namespace for one defined in a header.
      target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
      # Files whose file-local helpers share a name with another file's of the same library
      # compile on their own.
      foreach(pattern ${KELVO_UNITY_SKIP})
        file(GLOB skipped ${PROJECT_SOURCE_DIR}/${pattern})
        foreach(f ${skipped})
          set_source_files_properties(${f} TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endforeach()
      endforeach()
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${K_DEPS} PRIVATE ${K_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${K_DEPS})
  endif()
endfunction()

# kelvo_test(NAME [LABEL label] [LIBS target...] [DIRS dir...])
# One GoogleTest executable from every .cpp in this folder (or DIRS); each case becomes a CTest test.
function(kelvo_test name)
  cmake_parse_arguments(K "" "LABEL;TIMEOUT" "LIBS;DIRS" ${ARGN})
  if(NOT K_LABEL)
    set(K_LABEL unit)
  endif()
  if(NOT K_TIMEOUT)
    # Picture tests draw hundreds of full frames on software GL; a busy machine needs the room.
    if(K_LABEL STREQUAL "render")
      set(K_TIMEOUT 400)
    else()
      set(K_TIMEOUT 120)
    endif()
  endif()
  if(NOT K_DIRS)
    set(K_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(srcs)
  foreach(d ${K_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  add_executable(${name} ${srcs})
  # A test folder's files compile a few at a time as one unit: each of them includes GoogleTest
  # and the game's headers, which otherwise dominate the build (most of a cold build's CPU time).
  if(KELVO_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_link_libraries(${name} PRIVATE ${K_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KELVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KELVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(env)
  if(KELVO_SANITIZE)
    if(K_LABEL STREQUAL "render")
      # The GL driver (Mesa) is unloaded at exit before LeakSanitizer reports, so its own
      # allocations cannot be attributed or suppressed by name; memory errors stay checked.
      set(env ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
    else()
      set(env ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
    endif()
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} PROPERTIES LABELS ${K_LABEL} TIMEOUT ${K_TIMEOUT} ${env}
                       DISCOVERY_TIMEOUT 60)
endfunction()
