# Real databases for the database tests: an SQLite file and a private PostgreSQL server
# (cmake/db-test-env.sh), started once per test run as the fixture "db".
#
# tolq_database_test(<test>...)
#   A test program that reaches the databases: it requires the fixture and finds its data
#   sources "TolqTestSqlite" and "TolqTestPg" through ODBCSYSINI, in a folder of its own whose
#   SQLite file and server database belong to it alone (so that such programs run side by
#   side), and the server password's file through TOLQ_DB_PASSWORD_FILE. The environment is
#   appended: tolq_add_test's Wine variables stay.
include_guard(GLOBAL)

# Global, not of the folder that includes this file first: the guard keeps any other folder
# from setting them again.
set(TOLQ_DB_DIR ${CMAKE_BINARY_DIR}/db CACHE INTERNAL "the database tests' folder")
set(tolq_db_env ${CMAKE_SOURCE_DIR}/cmake/db-test-env.sh)
set(tolq_db_programs_file ${CMAKE_BINARY_DIR}/db-programs.txt)  # written at the end

add_test(NAME db_start
  COMMAND bash -c "'${tolq_db_env}' start '${TOLQ_DB_DIR}' $(cat '${tolq_db_programs_file}')")
set_tests_properties(db_start PROPERTIES FIXTURES_SETUP db FIXTURES_REQUIRED wine TIMEOUT 300)
add_test(NAME db_stop COMMAND ${tolq_db_env} stop ${TOLQ_DB_DIR})
set_tests_properties(db_stop PROPERTIES FIXTURES_CLEANUP db)

function(tolq_database_test)
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED db)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "ODBCSYSINI=${TOLQ_DB_DIR}/${test}" "TOLQ_DB_PASSWORD_FILE=${TOLQ_DB_DIR}/pg.pw")
    set_property(GLOBAL APPEND PROPERTY TOLQ_DB_PROGRAMS ${test})
  endforeach()
endfunction()

# The programs' names, once every directory has named its own.
function(tolq_write_database_programs)
  get_property(programs GLOBAL PROPERTY TOLQ_DB_PROGRAMS)
  list(JOIN programs " " programs)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/db-programs.txt CONTENT "${programs}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tolq_write_database_programs)
