package org.rovan.drive;

import org.libsdl.app.SDLActivity;

/**
 * The game's activity. SDL's activity owns the surface, input, sensors and
 * audio focus; it loads these native libraries in order and calls SDL_main in
 * libmain.so, the game's entry point (app/main.cpp).
 */
public class RovanActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"c++_shared", "SDL2", "openal", "main"};
    }
}
