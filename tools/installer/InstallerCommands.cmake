# The command lines that build the two installers from a folder of programs: the build's
# targets use them on build/stripped/, `make release` (Release.cmake) on its signed copies.
# Included by the build and by the release script (cmake -P), so the lines are written once.
#
# corvida_nsis_command(<out> <installer.exe> <version> <program folder> <programs...>)
#   makensis, to be run in tools/installer/; <programs> are installed names ("Corvida.exe").
# corvida_wixl_command(<out> <package.msi> <version> <program folder> <setup dll> <icon>
#                      <generated folder> <working folder>)
#   wixl, to be run in <working folder> (wixl takes a file's path relative to it).
include(${CMAKE_CURRENT_LIST_DIR}/SetupItems.cmake)
set(CORVIDA_INSTALLER_SOURCE "${CMAKE_CURRENT_LIST_DIR}")

function(corvida_nsis_command out installer version program_dir setup_items_dir)
    set(command -V2 -NOCD "-DVERSION=${version}" "-DOUTFILE=${installer}"
        "-DSETUP_ITEMS=${setup_items_dir}/SetupItems.nsh")
    foreach(entry ${SETUP_PROGRAMS})
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 0 file)
        list(GET entry 2 define)
        if(file IN_LIST ARGN)
            list(APPEND command "-D${define}=${program_dir}/${file}")
        endif()
    endforeach()
    list(APPEND command "${CORVIDA_INSTALLER_SOURCE}/Corvida.nsi")
    set(${out} "${command}" PARENT_SCOPE)
endfunction()

function(corvida_wixl_command out package version program_dir setup_dll icon setup_items_dir working_dir)
    foreach(path program_dir setup_dll icon)
        file(RELATIVE_PATH ${path} "${working_dir}" "${${path}}")
    endforeach()
    set(${out} -a x64 -D "Version=${version}" -D "ProgramDir=${program_dir}" -D "SetupDll=${setup_dll}"
        -D "IconFile=${icon}" -I "${setup_items_dir}" -o "${package}" "${CORVIDA_INSTALLER_SOURCE}/Corvida.wxs"
        PARENT_SCOPE)
endfunction()

# The programs' installed names.
set(CORVIDA_PROGRAM_FILES)
foreach(entry ${SETUP_PROGRAMS})
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 file)
    list(APPEND CORVIDA_PROGRAM_FILES ${file})
endforeach()

# Each name of the list as SETUP_<NAME> (SETUP_HELP_LINK, ...).
foreach(entry ${SETUP_NAMES})
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} name)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 value)
    set(SETUP_${name} "${value}")
endforeach()
