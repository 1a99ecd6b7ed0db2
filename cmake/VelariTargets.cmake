# Warnings for our own code only; Qt's headers are system headers.
function(velari_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    # Records and screens have an `event` accessor, which hides QObject::event(QEvent *) on
    # purpose: an accidental call does not compile.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${target} PRIVATE -Wno-overloaded-virtual)
    endif()
endfunction()

# A static library for one subsystem folder.
function(velari_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    velari_warnings(${name})
endfunction()

# A QtTest executable run by CTest with its own temporary application home.
function(velari_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test velari_testsupport ${ARG_LIBS})
    velari_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endfunction()

# With clang, one precompiled header serves every C++ target of the tree: it takes about a third
# off each file's compile. (GCC's precompiled headers are several times larger and barely faster.)
function(velari_precompile_all)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        return()
    endif()
    add_library(velari_precompiled STATIC ${PROJECT_SOURCE_DIR}/cmake/Precompiled.cpp)
    target_link_libraries(velari_precompiled PRIVATE Qt6::Network Qt6::Quick)
    target_precompile_headers(velari_precompiled PRIVATE ${PROJECT_SOURCE_DIR}/cmake/Precompiled.h)
    set(pending ${PROJECT_SOURCE_DIR})
    while(pending)
        list(POP_FRONT pending dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND pending ${subdirs})
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(target STREQUAL "velari_precompiled"
                OR NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
                continue()
            endif()
            target_precompile_headers(${target} REUSE_FROM velari_precompiled)
        endforeach()
    endwhile()
endfunction()
