# Helpers shared by every folder of the tree.
#
# add_module(<target> [RECURSE] [EXCLUDE <subdir>...] [EXCLUDE_FILES <file>...]
#            [DEPS <libs>...])
#   One static library from the .cpp files of the calling folder (and its
#   sub-folders with RECURSE, minus the EXCLUDEd ones and the EXCLUDE_FILES,
#   which are named relative to the calling folder and usually build as a
#   library of their own). The repository root is the include root, so
#   headers are included as "platform/win/Text.h".
#
# compile_together(<target> <sources>...)
#   With UNITY on, the files of a folder compile a few at a time as one unit
#   (see below); add_module and add_module_tests call it for their targets.
#
# add_module_tests(<target> [DEPS <libs>...] [ENVIRONMENT <var>=<value>...])
#   One GoogleTest executable from the .cpp files of the calling folder,
#   registered with CTest test by test. Every test runs on the sim HID
#   transport, with the ENVIRONMENT given, and with LeakSanitizer told about
#   the caches that fontconfig, Pango and GLib keep for the life of the
#   process (tests/support/lsan.supp). Every test process gets a home
#   folder and XDG folders of its own (tests/support/isolated-env.sh), so
#   the tests touch nothing in the user's home.

# add_optional_subdirectory(<dir>): add_subdirectory when <dir> (relative to the
# calling folder) has a CMakeLists.txt; folders arrive one at a time.
function(add_optional_subdirectory dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Most of a file's compile is the headers and the templates it shares with
# the other files of its folder (the standard library, nlohmann-json,
# GoogleTest, the UI library), so a unit of several files costs little more
# than one of them. A file that sees X11's headers (directly or through the
# display helpers) compiles alone: X11's macros (None, Bool, Status, ...)
# would spoil the names of the files after it. Files of one unit share one
# scope: helpers in anonymous namespaces need names of their own in their
# folder, and a fixture in an anonymous namespace of an included file is no
# fault in a unit made of whole files (-Wno-subobject-linkage).
function(compile_together target)
  if(NOT UNITY)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY UNITY_BUILD ON)
  set_property(TARGET ${target} PROPERTY UNITY_BUILD_BATCH_SIZE ${UNITY_BATCH_SIZE})
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  foreach(src IN LISTS ARGN)
    file(STRINGS ${src} x11 REGEX
         "#include (<X11/|<gdk/gdkx\\.h>|\"(platform/dui/gtk/GtkTestSupport|support/DisplayTestSupport|support/NamedWindow)\\.h\")")
    if(x11)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

function(add_module target)
  cmake_parse_arguments(M "RECURSE" "" "EXCLUDE;EXCLUDE_FILES;DEPS" ${ARGN})
  if(M_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(ex IN LISTS M_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
  endforeach()
  foreach(ex IN LISTS M_EXCLUDE_FILES)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  compile_together(${target} ${sources})
  target_link_libraries(${target} PUBLIC ${M_DEPS})
endfunction()

function(add_module_tests target)
  cmake_parse_arguments(M "" "RESOURCE_LOCK;LEAK_SUPPRESSIONS" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${M_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    SOURCE_ROOT="${PROJECT_SOURCE_DIR}" TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  compile_together(${target} ${sources})
  # The launcher of the discovery run and of every test.
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/isolated-env.sh)
  if(NOT M_LEAK_SUPPRESSIONS)
    set(M_LEAK_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/support/lsan.supp)
  endif()
  set(environment "LSAN_OPTIONS=suppressions=${M_LEAK_SUPPRESSIONS}" "HID_TRANSPORT=sim" ${M_ENVIRONMENT})
  set(properties "ENVIRONMENT \"${environment}\"")
  if(M_RESOURCE_LOCK)
    string(APPEND properties " RESOURCE_LOCK \"${M_RESOURCE_LOCK}\"")
  endif()
  # Listing the tests of a sanitized binary on a busy machine can take
  # longer than the default five seconds.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TEST_LIST ${target}_TESTS)
  # The properties are set on the discovered tests by a script that runs
  # after discovery: a property value of several entries does not survive
  # being handed through gtest_discover_tests.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
  file(GENERATE OUTPUT ${script} CONTENT
"foreach(test IN LISTS ${target}_TESTS)
  set_tests_properties(\"\${test}\" PROPERTIES ${properties})
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
