# Helpers shared by the project's CMake files.

# The files of an area, named one by one relative to its folder: a new file is one line, and a
# file that is gone stops the configuration instead of silently leaving the build.
function(_floka_area_sources out dir)
    set(_srcs)
    foreach(_f ${ARGN})
        if(NOT EXISTS ${dir}/${_f})
            message(FATAL_ERROR "${dir}/${_f} is listed but does not exist")
        endif()
        list(APPEND _srcs ${dir}/${_f})
    endforeach()
    set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# floka_core_area(<area> LIBS <deps...> SOURCES <files...>): a static library floka_<area> from
# the named files of src/core/<area>/. Each area builds on its own, so a broken area does not stop
# the others' tests.
function(floka_core_area area)
    cmake_parse_arguments(A "" "" "LIBS;SOURCES" ${ARGN})
    _floka_area_sources(_srcs ${CMAKE_CURRENT_SOURCE_DIR}/${area} ${A_SOURCES})
    add_library(floka_${area} STATIC ${_srcs})
    target_include_directories(floka_${area} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(floka_${area} PUBLIC ${A_LIBS})
    set_property(GLOBAL APPEND PROPERTY FLOKA_CORE_AREAS floka_${area})
endfunction()

# floka_ui_area(<area> LIBS <deps...> SOURCES <files...>): a static library floka_ui_<area> from
# the named files of src/ui/<area>/.
function(floka_ui_area area)
    cmake_parse_arguments(A "" "" "LIBS;SOURCES" ${ARGN})
    _floka_area_sources(_srcs ${CMAKE_CURRENT_SOURCE_DIR}/${area} ${A_SOURCES})
    add_library(floka_ui_${area} STATIC ${_srcs})
    target_include_directories(floka_ui_${area} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(floka_ui_${area} PUBLIC Qt6::Widgets ${A_LIBS})
    set_property(GLOBAL APPEND PROPERTY FLOKA_UI_AREAS floka_ui_${area})
endfunction()

# floka_add_test(<name> SOURCES <files...> LIBS <libs...>): one QtTest executable, run by CTest
# headless, in a temporary working folder of its own.
function(floka_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test floka_testsupport ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FLOKA_SOURCE_DIR=${PROJECT_SOURCE_DIR};FLOKA_BINARY_DIR=${PROJECT_BINARY_DIR};LC_ALL=C.UTF-8")
endfunction()
