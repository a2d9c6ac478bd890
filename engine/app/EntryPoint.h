#pragma once
/*
 * Included by the file that defines the game's `main`. On Android, SDL renames
 * `main` to `SDL_main`, which its Java activity calls from libmain.so; on the
 * desktop this header adds nothing.
 */
#if defined(__ANDROID__)
#include <SDL_main.h>
#endif
