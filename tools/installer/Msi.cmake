# The MSI workstation set-up (target "msi"): CorvidaSetup.dll, its custom actions, and
# wixl over Corvida.wxs. msiinfo (msitools) reads the package back in the tests.

# The site logic is a library of its own, so that tests can drive it without an installer.
add_library(corvidasitesetup STATIC setup/SiteSetup.cpp)
target_include_directories(corvidasitesetup PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/setup ${CORVIDA_SETUP_ITEMS_DIR})
target_compile_options(corvidasitesetup PRIVATE ${PROJECT_WARNINGS})
target_link_libraries(corvidasitesetup PUBLIC trovelcli common)

# The samples and the task definition travel inside the DLL: the site check reads them
# before anything is installed.
set(setup_rc "${CMAKE_BINARY_DIR}/installer/generated/CorvidaSetup.rc")
file(CONFIGURE OUTPUT "${setup_rc}" CONTENT [[
#include "SetupResources.h"
IDR_SAMPLE_CONFIG RCDATA "@CMAKE_CURRENT_SOURCE_DIR@/Corvida.ini"
IDR_SAMPLE_PACKAGE RCDATA "@CMAKE_CURRENT_SOURCE_DIR@/Package_Workstation.ini"
IDR_TASK_DEFINITION RCDATA "@CMAKE_CURRENT_SOURCE_DIR@/ReminderTask.xml"
]] @ONLY)
add_library(corvidasetup SHARED setup/MsiActions.cpp "${setup_rc}")
set_target_properties(corvidasetup PROPERTIES OUTPUT_NAME CorvidaSetup PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/installer)
target_compile_options(corvidasetup PRIVATE ${PROJECT_WARNINGS})
target_link_libraries(corvidasetup PRIVATE corvidasitesetup -lmsi shell32 advapi32)  # -l: "msi" is the target
target_link_options(corvidasetup PRIVATE -s)  # carried inside the package: no symbols
set_property(SOURCE "${setup_rc}" APPEND PROPERTY OBJECT_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/Corvida.ini ${CMAKE_CURRENT_SOURCE_DIR}/Package_Workstation.ini
    ${CMAKE_CURRENT_SOURCE_DIR}/ReminderTask.xml)
target_include_directories(corvidasetup PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/setup)

find_program(WIXL wixl)
if(NOT WIXL)
    message(STATUS "wixl not found: no msi target")
    return()
endif()
set(CORVIDA_MSI "${CMAKE_BINARY_DIR}/installer/Corvida-${PROJECT_VERSION}.msi" CACHE INTERNAL "MSI set-up")
set_property(GLOBAL PROPERTY CORVIDA_MSI_SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")

# corvida_wixl(<output> <version>): one package of the given version from the shipped
# programs. The tests build packages with other versions for the upgrade cases.
function(corvida_wixl output version)
    get_property(src GLOBAL PROPERTY CORVIDA_MSI_SOURCE_DIR)
    include("${src}/InstallerCommands.cmake")
    set(shipped)
    foreach(file ${CORVIDA_PROGRAM_FILES})
        list(APPEND shipped "${CORVIDA_STRIPPED_DIR}/${file}")
    endforeach()
    corvida_wixl_command(wixl_arguments "${output}" "${version}" "${CORVIDA_STRIPPED_DIR}"
        "${CMAKE_BINARY_DIR}/installer/CorvidaSetup.dll" "${CMAKE_SOURCE_DIR}/corvida/res/Corvida.ico"
        "${CORVIDA_SETUP_ITEMS_DIR}" "${CMAKE_BINARY_DIR}")
    get_filename_component(folder "${output}" DIRECTORY)
    add_custom_command(
        OUTPUT "${output}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
        COMMAND "${WIXL}" ${wixl_arguments}
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
        DEPENDS "${src}/Corvida.wxs" "${CORVIDA_SETUP_ITEMS_DIR}/SetupItems.wxi" corvidasetup ${shipped}
        COMMENT "Building ${output}"
        VERBATIM)
endfunction()

# Deferred like the NSIS installer: every program target exists by then.
function(corvida_add_msi_target)
    get_property(src GLOBAL PROPERTY CORVIDA_MSI_SOURCE_DIR)
    include("${src}/SetupItems.cmake")
    foreach(entry ${SETUP_PROGRAMS})
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 1 target)
        if(NOT TARGET ${target})
            message(STATUS "msi: ${target} is not built here, no msi target")
            return()
        endif()
    endforeach()
    corvida_wixl("${CORVIDA_MSI}" "${PROJECT_VERSION}")
    add_custom_target(msi DEPENDS "${CORVIDA_MSI}")
    add_dependencies(msi stripped)
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL corvida_add_msi_target)
