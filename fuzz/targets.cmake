# The fuzz targets, one source file fuzz/<name>.cpp each. Included by
# fuzz/CMakeLists.txt (libFuzzer builds) and tests/regressions/CMakeLists.txt
# (every build replays each target's committed inputs under fuzz/corpus/<name>).
set(QUORVEL_FUZZ_TARGETS
  item_reader
  tables
  find_cmd
  asm_to_op
  convert_base
  lookup_entry_point
  decompile
  list_matches
  command_builder
  line_editing
  program_file
  assembler
  source_writer
  simulator
  marks_file)
