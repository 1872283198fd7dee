# The resources for a WebAssembly build: an assembly file that carries every
# resource file as a named block of bytes (.incbin, its size given, as wasm
# objects want), and a C++ file with the table of (upper-case name, start,
# size) the store looks names up in.
# Called with -DOUT=<file.S> -DTABLE=<file.cpp> -DFILES=<f1;f2;...> (each: NAME=path).
set(asm "/* Generated at build time: the magazine's resources. */\n")
set(decls "// Generated at build time: the table of the magazine's resources.\n#include <cstdint>\n\n")
set(table "")
set(i 0)
foreach(entry IN LISTS FILES)
  string(FIND "${entry}" "=" eq)
  string(SUBSTRING "${entry}" 0 ${eq} name)
  math(EXPR start "${eq} + 1")
  string(SUBSTRING "${entry}" ${start} -1 path)
  string(TOUPPER "${name}" name)
  file(SIZE "${path}" size)
  string(APPEND asm "  .section .rodata.vora_res_${i},\"\",@\n  .globl vora_res_${i}\n  .p2align 4\n"
                    "vora_res_${i}:\n  .incbin \"${path}\"\n  .size vora_res_${i}, ${size}\n")
  string(APPEND decls "extern \"C\" const uint8_t vora_res_${i}[];\n")
  string(APPEND table "    {\"${name}\", vora_res_${i}, ${size}u},\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND decls "\nnamespace {\nstruct ResourceEntry {\n  const char* Name;\n  const uint8_t* Data;\n  uint64_t Size;\n};\n}  // namespace\n\n")
string(APPEND decls "extern \"C\" const ResourceEntry vora_resource_table[] = {\n${table}    {nullptr, nullptr, 0u},\n};\n")
function(write_if_changed target text)
  file(WRITE "${target}.tmp" "${text}")
  file(COPY_FILE "${target}.tmp" "${target}" ONLY_IF_DIFFERENT)
  file(REMOVE "${target}.tmp")
endfunction()
write_if_changed("${OUT}" "${asm}")
write_if_changed("${TABLE}" "${decls}")
