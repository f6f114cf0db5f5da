# torvi_embed(TARGET tgt SYMBOL name BASE dir FILES f1 f2 ...)
# Compiles the files' bytes into tgt as the bundle embedded::name (see tools/embedded.hpp).
function(torvi_embed)
  cmake_parse_arguments(E "" "TARGET;SYMBOL;BASE" "FILES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${E_SYMBOL}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND embed ${out} ${E_SYMBOL} ${E_BASE} ${E_FILES}
    DEPENDS embed ${E_FILES}
    COMMENT "Embedding ${E_SYMBOL}"
    VERBATIM)
  target_sources(${E_TARGET} PRIVATE ${out})
  target_link_libraries(${E_TARGET} PUBLIC embedded)
endfunction()
