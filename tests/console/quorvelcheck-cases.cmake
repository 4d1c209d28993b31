# Runs quorvel-check over a table of cases, each in a folder of its own made
# afresh: the files, the lists the real tools write, the command line, and
# what must come out (the lines of the standard output, the exit code, and
# for a file that cannot be read its reason on the standard error). Where a
# list is given, coreutils' own check of it must say what the exit code says.
cmake_minimum_required(VERSION 3.20)

set(fox "The quick brown fox jumps over the lazy dog")
set(cog "The quick brown fox jumps over the lazy cog")
set(foxMd5 "9e107d9d372bb6826bd81d3542a419d6")
set(foxSha256 "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592")
set(failures 0)

# A folder for the case, empty.
function(fresh name)
  set(dir "${WORK}/${name}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  set(dir "${dir}" PARENT_SCOPE)
endfunction()

# TOOL's list of the files, as it writes it, into LIST in the folder.
function(tool_list tool list)
  execute_process(COMMAND ${tool} ${ARGN} WORKING_DIRECTORY "${dir}" OUTPUT_FILE "${dir}/${list}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${tool} ${ARGN}: ${status}")
  endif()
endfunction()

# What coreutils says of the list: 0 when it matches, otherwise not.
function(oracle expected tool list)
  execute_process(COMMAND ${tool} -c --quiet "${list}" WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_QUIET)
  if((expected EQUAL 0) AND NOT (status EQUAL 0) OR (NOT expected EQUAL 0) AND (status EQUAL 0))
    message(SEND_ERROR "${dir}: ${tool} -c ${list} exits ${status}; quorvel-check should say ${expected}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

# Runs the program in the case's folder with the arguments after ARGS;
# CODE is the exit code it must give, LINES its standard output (a list),
# ERROR what its standard error must hold.
function(expect name)
  cmake_parse_arguments(E "" "CODE;ERROR" "ARGS;LINES" ${ARGN})
  execute_process(COMMAND ${EMULATOR} "${PROGRAM}" ${E_ARGS} WORKING_DIRECTORY "${dir}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r" "" out "${out}")
  string(REGEX REPLACE "\n$" "" out "${out}")
  string(REPLACE "\n" ";" lines "${out}")
  set(wrong "")
  if(NOT code STREQUAL "${E_CODE}")
    string(APPEND wrong " exit code ${code}, not ${E_CODE};")
  endif()
  if(NOT "${lines}" STREQUAL "${E_LINES}")
    string(APPEND wrong " printed [${lines}], not [${E_LINES}];")
  endif()
  if(E_ERROR AND NOT err MATCHES "${E_ERROR}")
    string(APPEND wrong " said [${err}] on the standard error, without [${E_ERROR}];")
  endif()
  if(wrong)
    message(SEND_ERROR "${name}:${wrong}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  else()
    message(STATUS "${name}: ok")
  endif()
endfunction()

# ---- The file alone, and with the lists beside it -----------------------------

fresh(alone)
file(WRITE "${dir}/fox.txt" "${fox}")
expect(alone ARGS fox.txt CODE 2 LINES ${foxMd5})

fresh(sums_agree)
file(WRITE "${dir}/fox.txt" "${fox}")
file(WRITE "${dir}/other.iso" "${cog}")
tool_list(sha256sum SHA256SUMS fox.txt other.iso)
expect(sums_agree ARGS fox.txt CODE 0 LINES ${foxMd5} "SHA-256 совпадает с SHA256SUMS")
oracle(0 sha256sum SHA256SUMS)

fresh(sums_disagree)
file(WRITE "${dir}/fox.txt" "${cog}")
tool_list(sha256sum SHA256SUMS fox.txt)
file(WRITE "${dir}/fox.txt" "${fox}")
expect(sums_disagree ARGS fox.txt CODE 1 LINES ${foxMd5} "SHA-256 не совпадает с SHA256SUMS")
oracle(1 sha256sum SHA256SUMS)

# Every list that names the file speaks; one that disagrees decides.
fresh(two_lists)
file(WRITE "${dir}/fox.txt" "${fox}")
tool_list(md5sum MD5SUMS fox.txt)
tool_list(sha512sum fox.txt.sha512 fox.txt)
expect(two_lists ARGS fox.txt CODE 0 LINES ${foxMd5} "SHA-512 совпадает с fox.txt.sha512" "MD5 совпадает с MD5SUMS")
oracle(0 md5sum MD5SUMS)
oracle(0 sha512sum fox.txt.sha512)

fresh(two_lists_one_disagrees)
file(WRITE "${dir}/fox.txt" "${cog}")
tool_list(sha1sum SHA1SUMS fox.txt)
file(WRITE "${dir}/fox.txt" "${fox}")
tool_list(md5sum MD5SUMS fox.txt)
expect(two_lists_one_disagrees ARGS fox.txt CODE 1 LINES ${foxMd5} "MD5 совпадает с MD5SUMS" "SHA-1 не совпадает с SHA1SUMS")
oracle(1 sha1sum SHA1SUMS)

# ---- A digest expected, as if on the clipboard --------------------------------

fresh(expect_md5)
file(WRITE "${dir}/fox.txt" "${fox}")
expect(expect_md5 ARGS --expect ${foxMd5} fox.txt CODE 0 LINES ${foxMd5} "MD5 совпадает с суммой из буфера обмена")

fresh(expect_other_sha256)
file(WRITE "${dir}/fox.txt" "${fox}")
expect(expect_other_sha256 ARGS "--expect=e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" fox.txt
       CODE 1 LINES ${foxMd5} "SHA-256/SHA3-256 не совпадает с суммой из буфера обмена")

# A sum tool's line, copied as it printed it.
fresh(expect_tool_line)
file(WRITE "${dir}/fox.txt" "${fox}")
execute_process(COMMAND sha512sum fox.txt WORKING_DIRECTORY "${dir}" OUTPUT_VARIABLE line)
expect(expect_tool_line ARGS --expect "${line}" fox.txt CODE 0 LINES ${foxMd5}
       "SHA-512 совпадает с суммой из буфера обмена")

# ---- Two files -------------------------------------------------------------------

fresh(two_equal)
file(WRITE "${dir}/fox.txt" "${fox}")
file(WRITE "${dir}/copy.txt" "${fox}")
expect(two_equal ARGS fox.txt copy.txt CODE 0 LINES ${foxMd5} "файлы совпадают")

fresh(two_different)
file(WRITE "${dir}/fox.txt" "${fox}")
file(WRITE "${dir}/cog.txt" "${cog}")
expect(two_different ARGS fox.txt cog.txt CODE 1 LINES ${foxMd5} "файлы различаются")

# A list given with the file it names is read as its list, in either order.
fresh(given_list)
file(WRITE "${dir}/fox.txt" "${fox}")
file(MAKE_DIRECTORY "${dir}/official")
execute_process(COMMAND sha256sum fox.txt WORKING_DIRECTORY "${dir}" OUTPUT_FILE "${dir}/official/SHA256SUMS")
expect(given_list ARGS fox.txt official/SHA256SUMS CODE 0 LINES ${foxMd5} "SHA-256 совпадает с SHA256SUMS")
expect(given_list_first ARGS official/SHA256SUMS fox.txt CODE 0 LINES ${foxMd5} "SHA-256 совпадает с SHA256SUMS")

# ---- What cannot be checked --------------------------------------------------

fresh(missing)
expect(missing ARGS nothing.bin CODE 3 ERROR "nothing.bin: файл не найден")
fresh(a_folder)
file(MAKE_DIRECTORY "${dir}/folder")
expect(a_folder ARGS folder CODE 3 ERROR "folder: это не обычный файл")
fresh(usage)
expect(no_file CODE 4 ERROR "Использование: quorvel-check")
expect(three_files ARGS a b c CODE 4 ERROR "Использование: quorvel-check")
expect(unknown_option ARGS --frobnicate fox.txt CODE 4 ERROR "Использование: quorvel-check")
expect(expect_without_text ARGS --expect CODE 4 ERROR "Использование: quorvel-check")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} cases went wrong")
endif()
