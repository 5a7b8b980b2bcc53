# Warnings on for everything we compile; the tree is kept free of them.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow=local -Wno-unused-parameter)
