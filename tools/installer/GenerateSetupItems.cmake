# Writes the list of SetupItems.cmake in the three forms the installers read:
#   SetupItems.nsh  NSIS: !define per name, macros for programs, shortcuts and clean-up
#   SetupItems.wxi  WiX: a <?define?> per name, the program files and the shortcuts
#   SetupItems.h    C++: the names, shortcuts, written files and options for the MSI's
#                   custom actions and for Corvida.exe, which removes the shortcuts and the task
# Run at configure time: corvida_generate_setup_items(<output folder>).
include(${CMAKE_CURRENT_LIST_DIR}/SetupItems.cmake)

# "APP_NAME" -> "kAppName"
function(_setup_cxx_name name out)
    string(TOLOWER "${name}" lower)
    string(REPLACE "_" ";" parts "${lower}")
    set(result "k")
    foreach(part ${parts})
        string(SUBSTRING "${part}" 0 1 first)
        string(SUBSTRING "${part}" 1 -1 rest)
        string(TOUPPER "${first}" first)
        string(APPEND result "${first}${rest}")
    endforeach()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Text as a C++ string literal body.
function(_setup_cxx_text text out)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text as an XML attribute value.
function(_setup_xml_text text out)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REPLACE "\"" "&quot;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(_setup_split entry out)
    string(REPLACE "|" ";" fields "${entry}")
    set(${out} "${fields}" PARENT_SCOPE)
endfunction()

function(corvida_generate_setup_items out_dir)
    set(header "Generated from tools/installer/SetupItems.cmake: edit that list, not this file.")
    set(nsh "; ${header}\n")
    set(wxi "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- ${header} -->\n<Include>\n")
    set(cxx "#pragma once\n// ${header}\n\nnamespace setup_items {\n\n")

    foreach(entry ${SETUP_NAMES})
        string(FIND "${entry}" "=" at)
        string(SUBSTRING "${entry}" 0 ${at} name)
        math(EXPR at "${at} + 1")
        string(SUBSTRING "${entry}" ${at} -1 value)
        # A define given to makensis (-D) takes precedence.
        string(APPEND nsh "!ifndef ${name}\n  !define ${name} \"${value}\"\n!endif\n")
        _setup_xml_text("${value}" xml)
        string(APPEND wxi "  <?define ${name} = \"${xml}\" ?>\n")
        _setup_cxx_name(${name} cxxname)
        _setup_cxx_text("${value}" text)
        string(APPEND cxx "constexpr const char* const ${cxxname} = \"${text}\";\n")
    endforeach()

    # Programs.
    string(APPEND nsh "\n!macro SetupInstallPrograms\n")
    set(nsh_remove "!macro SetupRemovePrograms\n")
    string(APPEND wxi "  <Fragment>\n    <DirectoryRef Id=\"INSTALLDIR\">\n")
    foreach(entry ${SETUP_PROGRAMS})
        _setup_split("${entry}" fields)
        list(GET fields 0 file)
        list(GET fields 2 define)
        string(APPEND nsh "  !ifdef ${define}\n    File \"/oname=${file}\" \"\${${define}}\"\n  !endif\n")
        string(APPEND nsh_remove "  Delete \"\$INSTDIR\\${file}\"\n")
        string(APPEND wxi "      <Component Id=\"${file}\" Guid=\"*\" Win64=\"yes\">\n"
                          "        <File Id=\"${file}\" Name=\"${file}\" Source=\"$(var.ProgramDir)/${file}\" KeyPath=\"yes\"/>\n"
                          "      </Component>\n")
    endforeach()
    string(APPEND nsh "!macroend\n${nsh_remove}!macroend\n")
    string(APPEND wxi "    </DirectoryRef>\n")

    # Shortcuts: NSIS creates the reminders apart (it records whether they could be made).
    set(wix_folder_DESKTOP DesktopFolder)
    set(wix_folder_STARTMENU StartMenuFolder)
    set(wix_folder_SMPROGRAMS ProgramMenuFolder)
    set(wix_folder_SMSTARTUP StartupFolder)
    set(nsh_open "\n!macro SetupCreateShortcuts\n")
    set(nsh_reminder "!macro SetupCreateReminderShortcuts\n")
    set(nsh_remove "!macro SetupRemoveShortcuts\n")
    set(n 0)
    set(folders)
    set(refs "")
    foreach(entry ${SETUP_SHORTCUTS})
        _setup_split("${entry}" fields)
        list(GET fields 0 folder)
        list(GET fields 1 name)
        list(GET fields 2 arguments)
        list(GET fields 3 description)
        set(line "  CreateShortcut \"\$${folder}\\${name}.lnk\" \"\$INSTDIR\\Corvida.exe\" \"${arguments}\" \"\$INSTDIR\\Corvida.exe\" 0 SW_SHOWNORMAL \"\" \"${description}\"\n")
        if(folder STREQUAL "SMSTARTUP")
            string(APPEND nsh_reminder "${line}")
        else()
            string(APPEND nsh_open "${line}")
        endif()
        string(APPEND nsh_remove "  Delete \"\$${folder}\\${name}.lnk\"\n")
        _setup_xml_text("${name}" xname)
        _setup_xml_text("${description}" xdescription)
        _setup_xml_text("${arguments}" xarguments)
        math(EXPR n "${n} + 1")
        # Each in a component of its own, whose key path is its folder; its fixed GUID
        # follows from the shortcut's place and name.
        string(UUID guid NAMESPACE 5B0C8E2A-41D7-4F36-9A85-C3E1D0B7F294 NAME "${folder}\\${name}" TYPE SHA1 UPPER)
        string(APPEND wix_in_${folder}
            "        <Component Id=\"Shortcut${n}\" Guid=\"${guid}\" Win64=\"yes\">\n"
            "          <Shortcut Id=\"Shortcut${n}\" Name=\"${xname}\" Target=\"[INSTALLDIR]Corvida.exe\" Arguments=\"${xarguments}\"\n"
            "                    WorkingDirectory=\"INSTALLDIR\" Description=\"${xdescription}\"/>\n"
            "        </Component>\n")
        string(APPEND refs "      <ComponentRef Id=\"Shortcut${n}\"/>\n")
        list(APPEND folders ${folder})
    endforeach()
    string(APPEND nsh "${nsh_open}!macroend\n${nsh_reminder}!macroend\n${nsh_remove}!macroend\n")
    string(APPEND wxi "    <DirectoryRef Id=\"TARGETDIR\">\n")
    list(REMOVE_DUPLICATES folders)
    foreach(folder ${folders})
        string(APPEND wxi "      <Directory Id=\"${wix_folder_${folder}}\">\n${wix_in_${folder}}      </Directory>\n")
    endforeach()
    string(APPEND wxi "    </DirectoryRef>\n    <ComponentGroup Id=\"Shortcuts\">\n${refs}    </ComponentGroup>\n  </Fragment>\n</Include>\n")

    # The programs by their installed names.
    string(APPEND cxx "\n// The programs in the program folder.\nconstexpr const char* const kPrograms[] = {")
    set(sep "")
    foreach(entry ${SETUP_PROGRAMS})
        _setup_split("${entry}" fields)
        list(GET fields 0 file)
        string(APPEND cxx "${sep}\"${file}\"")
        set(sep ", ")
    endforeach()
    string(APPEND cxx "};\n")

    # The shortcuts by shell folder (the per-user CSIDL value, which Corvida.exe's shortcut
    # class turns into the all-users folder) and name.
    set(csidl_DESKTOP 0)      # CSIDL_DESKTOP
    set(csidl_SMPROGRAMS 2)   # CSIDL_PROGRAMS
    set(csidl_SMSTARTUP 7)    # CSIDL_STARTUP
    set(csidl_STARTMENU 11)   # CSIDL_STARTMENU
    string(APPEND cxx "\n// The shortcuts: shell folder (per-user CSIDL value) and name without \".lnk\".\n"
                      "struct SetupShortcut {\n    int shellFolder;\n    const char* name;\n};\n"
                      "constexpr SetupShortcut kShortcuts[] = {\n")
    foreach(entry ${SETUP_SHORTCUTS})
        _setup_split("${entry}" fields)
        list(GET fields 0 folder)
        list(GET fields 1 name)
        _setup_cxx_text("${name}" text)
        string(APPEND cxx "    {${csidl_${folder}}, \"${text}\"},\n")
    endforeach()
    string(APPEND cxx "};\n")

    # What the program folder gains besides the programs.
    string(APPEND nsh "\n!macro SetupRemoveWrittenFiles\n")
    string(APPEND cxx "\n// Written into the program folder besides the programs; removed by the uninstall.\n"
                      "constexpr const char* const kWrittenFiles[] = {")
    set(sep "")
    foreach(file ${SETUP_WRITTEN_FILES})
        string(APPEND nsh "  Delete \"\$INSTDIR\\${file}\"\n")
        string(APPEND cxx "${sep}\"${file}\"")
        set(sep ", ")
    endforeach()
    string(APPEND cxx "};\nconstexpr const char* const kWrittenFolders[] = {")
    set(sep "")
    foreach(folder ${SETUP_WRITTEN_FOLDERS})
        string(APPEND nsh "  RMDir /r \"\$INSTDIR\\${folder}\"\n")
        string(APPEND cxx "${sep}\"${folder}\"")
        set(sep ", ")
    endforeach()
    string(APPEND nsh "!macroend\n")
    string(APPEND cxx "};\n")

    # The default directory file, in both line-end forms.
    set(lf "")
    set(crlf "")
    set(nsis "")
    foreach(line IN LISTS SETUP_DIRECTORY_INI_LINES)
        _setup_cxx_text("${line}" text)
        string(APPEND lf "${text}\\n")
        string(APPEND crlf "${text}\\r\\n")
        string(APPEND nsis "${line}$\\r$\\n")
    endforeach()
    string(APPEND nsh "\n!define DIRECTORY_INI_TEXT \"${nsis}\"\n")
    string(APPEND cxx "\n// The default text of Directory.ini: line feeds only (the collector), and with carriage\n"
                      "// returns (the set-up and the report program).\n"
                      "constexpr const char* const kDirectoryIniText = \"${lf}\";\n"
                      "constexpr const char* const kDirectoryIniTextCrLf = \"${crlf}\";\n")

    # Site options.
    string(APPEND cxx "\n// The site options: the MSI's public property and the NSIS installer's option.\n"
                      "struct SetupOption {\n    const char* property;\n    const char* installerOption;\n};\n"
                      "constexpr SetupOption kOptions[] = {\n")
    foreach(entry ${SETUP_OPTIONS})
        _setup_split("${entry}" fields)
        list(GET fields 0 property)
        list(GET fields 1 option)
        string(APPEND cxx "    {\"${property}\", \"${option}\"},\n")
    endforeach()
    string(APPEND cxx "};\n")

    # Permissions of the program folder: the NSIS installer's macro Icacls (Corvida.nsi)
    # and the MSI's table.
    string(APPEND nsh "\n!macro SetupSetPermissions\n")
    string(APPEND cxx "\n// The program folder's permissions: what (a dot: the folder itself) and icacls's arguments.\n"
                      "struct SetupPermission {\n    const char* path;\n    const char* arguments;\n};\n"
                      "constexpr SetupPermission kPermissions[] = {\n")
    foreach(entry ${SETUP_PERMISSIONS})
        _setup_split("${entry}" fields)
        list(GET fields 0 path)
        list(GET fields 1 arguments)
        if(path STREQUAL ".")
            string(APPEND nsh "  !insertmacro Icacls \"\$INSTDIR\" \"${arguments}\"\n")
        else()
            string(APPEND nsh "  !insertmacro Icacls \"\$INSTDIR\\${path}\" \"${arguments}\"\n")
        endif()
        string(APPEND cxx "    {\"${path}\", \"${arguments}\"},\n")
    endforeach()
    string(APPEND nsh "!macroend\n")
    string(APPEND cxx "};\n\n}  // namespace setup_items\n")

    file(MAKE_DIRECTORY "${out_dir}")
    # Written only when changed, so that an unchanged list rebuilds nothing.
    foreach(kind nsh wxi)
        file(CONFIGURE OUTPUT "${out_dir}/SetupItems.${kind}" CONTENT "${${kind}}" @ONLY)
    endforeach()
    file(CONFIGURE OUTPUT "${out_dir}/SetupItems.h" CONTENT "${cxx}" @ONLY)
endfunction()
