# Shared build rules: warnings on our own code, sanitizers, and one target per library.

if(DUVIK_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(DUVIK_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT DUVIK_SANITIZE STREQUAL "")
    message(FATAL_ERROR "DUVIK_SANITIZE must be empty, 'address' or 'thread'")
endif()

# The fuzz build: every library instrumented for libFuzzer's coverage and checked by ASan and UBSan
# (a UBSan finding aborts, so the fuzzer keeps it as a crash); only the targets in Fuzz/ link the
# fuzzer's own main.
if(DUVIK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "DUVIK_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    if(NOT DUVIK_SANITIZE STREQUAL "")
        message(FATAL_ERROR "DUVIK_FUZZ brings its own sanitizers: leave DUVIK_SANITIZE empty")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

function(duvik_warnings target)
    # -Wrestrict: g++ 12 reports false positives inside std::string at -O3 (GCC bug 105329).
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor -Wno-restrict)
    if(DUVIK_FUZZ)
        # The warning-free promise is g++'s; clang's own opinions must not stop a fuzzing run.
        target_compile_options(${target} PRIVATE -Wno-error -Wno-unknown-warning-option)
    endif()
endfunction()

# duvik_library(<target> DEPS <targets...> [EXCLUDE <regex>])
# Builds every .cpp of the current folder into a static library whose include root is the
# repository root, so that code includes "Kit/Media/PixelBuffer.hpp". A library links only the
# libraries it names, which keeps the dependency direction of the architecture honest.
function(duvik_library target)
    cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS;SOURCES_GLOB" ${ARGN})
    if(NOT ARG_SOURCES_GLOB)
        set(ARG_SOURCES_GLOB "*.cpp")
    endif()
    set(sources "")
    foreach(pattern IN LISTS ARG_SOURCES_GLOB)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${pattern}")
        list(APPEND sources ${found})
    endforeach()
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT sources)
        # A library that has no sources yet still carries its include root and dependencies.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_DEPS} Threads::Threads)
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
    duvik_warnings(${target})
endfunction()

# duvik_test(<name> DEPS <targets...> [PROPERTIES <name> <value>...]): one GoogleTest program
# from every .cpp of the folder; PROPERTIES go to each of its tests beside the timeout.
function(duvik_test name)
    cmake_parse_arguments(ARG "" "" "DEPS;PROPERTIES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/cmake/SanitizerSuppressions.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} DuvikTestSupport GTest::gtest GTest::gtest_main)
    duvik_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()
