# Shared build helpers.

# Warnings for our own code only.
function(tarvel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wno-unused-parameter)
    if(TARVEL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Adds every subfolder of the current folder that has its own CMakeLists.txt.
function(tarvel_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# tarvel_add_test(NAME name SOURCES ... LIBS ... LABEL unit|widget|process [TIMEOUT s] [RUN_ALONE]
#                 [FUNCTIONS f...])
# Each test runs through tests/isolated-run, which gives it its own HOME and XDG folders and a
# display with a tray host of its own, so tests run side by side. RUN_ALONE: the test changes the
# machine itself (installs a package system-wide) and runs with no other test beside it.
# FUNCTIONS: each named test function runs as a test of its own (name:function), side by side and
# with a time limit of its own, for long tests that drive a real program through several stories.
function(tarvel_add_test)
    cmake_parse_arguments(T "RUN_ALONE" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;FUNCTIONS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE
        TARVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        TARVEL_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
        TARVEL_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
        TARVEL_GENERATED_FIXTURES_DIR="${CMAKE_BINARY_DIR}/tests/fixtures")
    tarvel_warnings(${T_NAME})
    # tests_unit, tests_widget, tests_process: every test program of a label.
    if(NOT TARGET tests_${T_LABEL})
        add_custom_target(tests_${T_LABEL})
    endif()
    add_dependencies(tests_${T_LABEL} ${T_NAME})
    set(tests)
    if(T_FUNCTIONS)
        foreach(function IN LISTS T_FUNCTIONS)
            add_test(NAME ${T_NAME}:${function}
                COMMAND ${CMAKE_SOURCE_DIR}/tests/isolated-run $<TARGET_FILE:${T_NAME}> ${function})
            list(APPEND tests ${T_NAME}:${function})
        endforeach()
    else()
        add_test(NAME ${T_NAME} COMMAND ${CMAKE_SOURCE_DIR}/tests/isolated-run $<TARGET_FILE:${T_NAME}>)
        set(tests ${T_NAME})
    endif()
    set_tests_properties(${tests} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
    if(T_FUNCTIONS)
        # The test's own watchdog (300 s by default) ends it a little before the test's time limit,
        # with its report of where it stood.
        math(EXPR watchdog_ms "(${T_TIMEOUT} - 10) * 1000")
        set_tests_properties(${tests} PROPERTIES ENVIRONMENT QTEST_FUNCTION_TIMEOUT=${watchdog_ms})
    endif()
    if(T_RUN_ALONE)
        set_tests_properties(${tests} PROPERTIES RUN_SERIAL TRUE)
    endif()
endfunction()

# tarvel_add_library(name SOURCES ... LIBS ...)
# A static library whose headers are included from the repository root
# (#include "common/basic/RuntimeError.h"), linking exactly what its code uses.
function(tarvel_add_library name)
    cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
    tarvel_warnings(${name})
endfunction()

# tarvel_add_test_run(NAME name OF test ENVIRONMENT var=value ...)
# Runs an added test's program once more as a test of its own, with these variables set (the
# desktop at another scale, for one), under the same label and time limit.
function(tarvel_add_test_run)
    cmake_parse_arguments(R "" "NAME;OF" "ENVIRONMENT" ${ARGN})
    add_test(NAME ${R_NAME} COMMAND ${CMAKE_SOURCE_DIR}/tests/isolated-run $<TARGET_FILE:${R_OF}>)
    get_test_property(${R_OF} LABELS labels)
    get_test_property(${R_OF} TIMEOUT timeout)
    set_tests_properties(${R_NAME} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout} ENVIRONMENT "${R_ENVIRONMENT}")
endfunction()
