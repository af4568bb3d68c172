# `make release`: the shipped programs, signed; the NSIS installer and the MSI built from
# the signed programs, then signed themselves; the symbols files; SHA256SUMS of all of it,
# made last. Run by the top-level "release" target:
#   cmake -DBUILD_DIR=... -DOUTPUT_DIR=... -DVERSION=... -DMAKENSIS=... -DWIXL=...
#         -DOSSLSIGNCODE=... -DSETUP_ITEMS_DIR=... -DICON=... -P Release.cmake
# Signing (Authenticode) takes its certificate from the environment:
#   SIGN_PFX            the code-signing certificate with its private key (PKCS#12, .pfx)
#   SIGN_PASSWORD_FILE  a file holding the certificate's password (first line)
#   SIGN_TIMESTAMP_URL  optional: an RFC 3161 time-stamp server, so that signatures stay
#                       valid after the certificate expires
# Without SIGN_PFX the release is built unsigned, and says so.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/InstallerCommands.cmake)

foreach(required BUILD_DIR OUTPUT_DIR VERSION MAKENSIS WIXL SETUP_ITEMS_DIR ICON)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "Release.cmake: -D${required}=... is missing")
    endif()
endforeach()

set(sign_pfx "$ENV{SIGN_PFX}")
set(sign_password_file "$ENV{SIGN_PASSWORD_FILE}")
set(sign_timestamp "$ENV{SIGN_TIMESTAMP_URL}")
if(sign_pfx)
    if(NOT OSSLSIGNCODE)
        message(FATAL_ERROR "release: SIGN_PFX is set, but osslsigncode was not found")
    endif()
    if(NOT EXISTS "${sign_pfx}")
        message(FATAL_ERROR "release: SIGN_PFX ${sign_pfx} does not exist")
    endif()
    if(NOT sign_password_file OR NOT EXISTS "${sign_password_file}")
        message(FATAL_ERROR "release: SIGN_PASSWORD_FILE must name the file with the certificate's password")
    endif()
else()
    message(STATUS "release: not signed (no SIGN_PFX given)")
endif()

# Signs `file` in place; a failure stops the release.
function(sign file)
    if(NOT sign_pfx)
        return()
    endif()
    set(timestamp)
    if(sign_timestamp)
        set(timestamp -ts "${sign_timestamp}")
    endif()
    get_filename_component(name "${file}" NAME)
    execute_process(
        COMMAND "${OSSLSIGNCODE}" sign -pkcs12 "${sign_pfx}" -readpass "${sign_password_file}" -h sha256
                -n "${SETUP_APP_NAME}" -i "${SETUP_HELP_LINK}" ${timestamp} -in "${file}" -out "${file}.signed"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        file(REMOVE "${file}.signed")
        message(FATAL_ERROR "release: signing ${name} failed:\n${output}")
    endif()
    file(RENAME "${file}.signed" "${file}")
    message(STATUS "release: signed ${name}")
endfunction()

function(run)
    cmake_parse_arguments(R "" "WORKING_DIRECTORY" "COMMAND" ${ARGN})
    execute_process(COMMAND ${R_COMMAND} WORKING_DIRECTORY "${R_WORKING_DIRECTORY}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "release: ${R_COMMAND} failed:\n${output}")
    endif()
endfunction()

file(REMOVE_RECURSE "${OUTPUT_DIR}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}/programs" "${OUTPUT_DIR}/symbols")

# The programs first: the installers carry the signed copies.
foreach(file ${CORVIDA_PROGRAM_FILES})
    file(COPY "${BUILD_DIR}/stripped/${file}" DESTINATION "${OUTPUT_DIR}/programs")
    sign("${OUTPUT_DIR}/programs/${file}")
    file(COPY "${BUILD_DIR}/symbols/${file}.debug" DESTINATION "${OUTPUT_DIR}/symbols")
endforeach()

set(installer "${OUTPUT_DIR}/Corvida-${VERSION}-Installer.exe")
corvida_nsis_command(makensis_arguments "${installer}" "${VERSION}" "${OUTPUT_DIR}/programs" "${SETUP_ITEMS_DIR}"
    ${CORVIDA_PROGRAM_FILES})
run(COMMAND "${MAKENSIS}" ${makensis_arguments} WORKING_DIRECTORY "${CORVIDA_INSTALLER_SOURCE}")
sign("${installer}")

set(package "${OUTPUT_DIR}/Corvida-${VERSION}.msi")
corvida_wixl_command(wixl_arguments "${package}" "${VERSION}" "${OUTPUT_DIR}/programs"
    "${BUILD_DIR}/installer/CorvidaSetup.dll" "${ICON}" "${SETUP_ITEMS_DIR}" "${BUILD_DIR}")
run(COMMAND "${WIXL}" ${wixl_arguments} WORKING_DIRECTORY "${BUILD_DIR}")
sign("${package}")

# Last: the sums are of the files as given out.
set(sums "")
file(GLOB_RECURSE shipped RELATIVE "${OUTPUT_DIR}" "${OUTPUT_DIR}/*")
list(SORT shipped)
foreach(file ${shipped})
    file(SHA256 "${OUTPUT_DIR}/${file}" hash)
    string(APPEND sums "${hash}  ${file}\n")
endforeach()
file(WRITE "${OUTPUT_DIR}/SHA256SUMS" "${sums}")
message(STATUS "release: ${OUTPUT_DIR}")
