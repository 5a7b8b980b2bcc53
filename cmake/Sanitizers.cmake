# ASan + UBSan build, used by scripts/test for the core tests.
if(TV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer build, used by scripts/test for the engine's worker-thread tests.
# It cannot share a process with AddressSanitizer, hence a build of its own.
if(TV_SANITIZE_THREAD)
  if(TV_SANITIZE)
    message(FATAL_ERROR "TV_SANITIZE_THREAD and TV_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
