# Compiles the Windows resource script with the MinGW resource compiler and reads the compiled
# resources back as the compiler sees them: the icon group with its six images, the version
# information and the manifest. Called by the windows_resources test with WINDRES, RC, WORK,
# NAME, VERSION, COMPANY and COPYRIGHT set.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# The script needs only a C preprocessor, not the MinGW compiler.
execute_process(COMMAND "${WINDRES}" --preprocessor=cpp "${RC}" -O res -o "${WORK}/morvalen.res"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${WINDRES}" -i "${WORK}/morvalen.res" -O rc
                OUTPUT_VARIABLE resources COMMAND_ERROR_IS_FATAL ANY)

# The icon group lists each image as width, height, colour count and a reserved byte, each an
# octal escape (a width of 0 means 256), then planes and bits per pixel.
if(NOT resources MATCHES "\"MAINICON\" 14 /\\* RT_GROUP_ICON \\*/")
    message(SEND_ERROR "There is no icon group MAINICON:\n${resources}")
endif()
set(octal_byte "\\\\([0-7])([0-7])([0-7])")
string(REGEX MATCHALL "\"${octal_byte}${octal_byte}\\\\000\\\\000\", 1, 32," images "${resources}")
set(sizes)
foreach(image IN LISTS images)
    string(REGEX MATCH "${octal_byte}${octal_byte}" ignored "${image}")
    math(EXPR width "${CMAKE_MATCH_1} * 64 + ${CMAKE_MATCH_2} * 8 + ${CMAKE_MATCH_3}")
    math(EXPR height "${CMAKE_MATCH_4} * 64 + ${CMAKE_MATCH_5} * 8 + ${CMAKE_MATCH_6}")
    if(NOT width EQUAL height)
        message(SEND_ERROR "An icon image is not square: ${image}")
    elseif(width EQUAL 0)
        list(APPEND sizes 256)
    else()
        list(APPEND sizes ${width})
    endif()
endforeach()
list(SORT sizes COMPARE NATURAL)
if(NOT sizes STREQUAL "16;32;48;64;128;256")
    message(SEND_ERROR "The icon group holds 32-bit images of the sizes '${sizes}':\n${resources}")
endif()

# The version in the fixed block, and in the string table with the names that Explorer's
# Details and Task Manager show.
string(REPLACE . ", " numbers "${VERSION}")
foreach(field IN ITEMS FILEVERSION PRODUCTVERSION)
    if(NOT resources MATCHES "\n ${field} ${numbers}\n")
        message(SEND_ERROR "${field} is not ${numbers}:\n${resources}")
    endif()
endforeach()
string(REGEX MATCH "BLOCK \"StringFileInfo\".*BLOCK \"VarFileInfo\"" strings "${resources}")
string(REGEX MATCHALL "BLOCK [^\n]*|VALUE [^\n]*" entries "${strings}")
set(expected_entries
    [[BLOCK "StringFileInfo"]]
    [[BLOCK "040904E4"]]
    "VALUE \"CompanyName\", \"${COMPANY}\""
    "VALUE \"FileDescription\", \"${NAME}\""
    "VALUE \"FileVersion\", \"${VERSION}\""
    "VALUE \"InternalName\", \"${NAME}\""
    "VALUE \"LegalCopyright\", \"${COPYRIGHT}\""
    "VALUE \"OriginalFilename\", \"${NAME}.exe\""
    "VALUE \"ProductName\", \"${NAME}\""
    "VALUE \"ProductVersion\", \"${VERSION}\""
    [[BLOCK "VarFileInfo"]])
if(NOT entries STREQUAL expected_entries)
    message(SEND_ERROR "The string table is not US English with the names and version:\n${strings}")
endif()
if(NOT resources MATCHES "VALUE \"Translation\", 0x409, 1252\n")
    message(SEND_ERROR "The translation is not US English, code page 1252:\n${resources}")
endif()

# The manifest, as resource 1 of type RT_MANIFEST: common controls 6, the user's own rights,
# Windows 10 and 11 alone, and the density of each monitor.
string(REGEX MATCH "\n1 24 /\\* RT_MANIFEST \\*/.*" manifest "${resources}")
foreach(setting IN ITEMS [[name=""Microsoft.Windows.Common-Controls""]] [[version=""6.0.0.0""]]
                        [[level=""asInvoker""]] [[uiAccess=""false""]]
                        [[>PerMonitorV2</dpiAwareness>]])
    string(FIND "${manifest}" "${setting}" found)
    if(found EQUAL -1)
        message(SEND_ERROR "The manifest resource lacks ${setting}:\n${manifest}")
    endif()
endforeach()
string(REGEX MATCHALL "supportedOS Id=\"\"[^\"]*\"\"" systems "${manifest}")
if(NOT systems STREQUAL [[supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""]])
    message(SEND_ERROR "The manifest names other systems than Windows 10 and 11: ${systems}")
endif()
