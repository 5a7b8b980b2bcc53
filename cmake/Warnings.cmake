# Warnings on for everything we compile; the tree is kept free of them.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow=local -Wno-unused-parameter)
# Off by default so a newer compiler's new warnings do not stop a user's build;
# scripts/test turns it on so a warning cannot slip into the tree.
if(TV_WERROR)
  add_compile_options(-Werror)
endif()
