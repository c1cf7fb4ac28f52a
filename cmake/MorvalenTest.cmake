# morvalen_add_test(NAME name
#                   [SOURCES file...] [LIBRARIES library...] [DEFINITIONS definition...]
#                   [COMMAND command...] [DEPENDS target...]
#                   [LABELS label...] [ENVIRONMENT variable=value...] [TIMEOUT seconds])
#
# Adds a test: with SOURCES, a QtTest program tst_<name> built from them and run with no
# arguments, and reported as skipped when it skips as a whole; with COMMAND, a command of
# another kind. DEPENDS names the targets the test runs, such as the program itself. Each test
# is labelled after the folder it is in, and the checks that are not everyday tests carry the
# label "audit" as well; in the Windows build, every test carries "windows".
function(morvalen_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 test ""
        "NAME;TIMEOUT" "SOURCES;LIBRARIES;DEFINITIONS;COMMAND;DEPENDS;LABELS;ENVIRONMENT")
    if(test_SOURCES)
        qt_add_executable(tst_${test_NAME} ${test_SOURCES})
        target_link_libraries(tst_${test_NAME} PRIVATE Qt6::Test ${test_LIBRARIES})
        target_compile_definitions(tst_${test_NAME} PRIVATE ${test_DEFINITIONS})
        if(test_DEPENDS)
            add_dependencies(tst_${test_NAME} ${test_DEPENDS})
        endif()
        set(test_COMMAND tst_${test_NAME})
    endif()
    add_test(NAME ${test_NAME} COMMAND ${test_COMMAND})
    if(test_SOURCES)
        # A QtTest program that skips in initTestCase has run none of its cases.
        set_tests_properties(${test_NAME} PROPERTIES
            SKIP_REGULAR_EXPRESSION "SKIP   : [A-Za-z0-9_]+::initTestCase\\(\\)")
    endif()
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
    set_tests_properties(${test_NAME} PROPERTIES LABELS "${folder};${test_LABELS}")
    if(test_ENVIRONMENT)
        set_tests_properties(${test_NAME} PROPERTIES ENVIRONMENT "${test_ENVIRONMENT}")
    endif()
    if(test_TIMEOUT)
        set_tests_properties(${test_NAME} PROPERTIES TIMEOUT ${test_TIMEOUT})
    endif()
    # Built for Windows, a test is a console program run under Wine, on the Windows platform of
    # the display it is given (tests/windows).
    if(WIN32)
        if(test_SOURCES)
            set_target_properties(tst_${test_NAME} PROPERTIES WIN32_EXECUTABLE OFF)
        endif()
        set_property(TEST ${test_NAME} APPEND PROPERTY LABELS windows)
        set_tests_properties(${test_NAME} PROPERTIES FIXTURES_REQUIRED wine)
    endif()
endfunction()
