# The client's modules, bottom to top. Dependencies point down only.
game_module(engine ${SRC}/engine DEPS PkgConfig::FRIBIDI PkgConfig::ICU PkgConfig::NETTLE Threads::Threads
            nlohmann_json::nlohmann_json)
game_module(engine_headless ${SRC}/engine/backend/headless DEPS engine)
game_module(engine_sdl ${SRC}/engine/backend/sdl DEPS engine PkgConfig::SDL2)
# The desktop's notifications go over D-Bus through GLib's GDBus.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
game_module(platform ${SRC}/platform RECURSE DEPS engine PkgConfig::GIO)
game_module(net ${SRC}/net DEPS engine asio_headers)
# Presentation sits below the game areas and reads no account data.
game_module(ui ${SRC}/ui DEPS engine net platform)
game_module(account ${SRC}/account DEPS net platform ui PkgConfig::NETTLE)
game_module(economy ${SRC}/economy DEPS ui account)
game_module(input ${SRC}/input DEPS ui account)
game_module(game ${SRC}/game RECURSE DEPS input economy)
game_module(social ${SRC}/social DEPS ui account platform)
game_module(ads ${SRC}/ads DEPS account)
game_module(scenes ${SRC}/scenes RECURSE DEPS game social ads economy)
game_module(app_lib ${SRC}/app DEPS scenes engine_headless engine_sdl)

add_executable(client ${SRC}/main.cpp)
target_link_libraries(client PRIVATE app_lib)

foreach(dir net account ui economy input game social ads scenes app platform)
  game_tests(test_${dir} ${PROJECT_SOURCE_DIR}/tests/${dir} LIBS app_lib)
endforeach()
game_tests(test_engine ${PROJECT_SOURCE_DIR}/tests/engine EXCLUDE "/Sdl[^/]*$" LIBS app_lib)
# The system's GL and X libraries, loaded and unloaded by SDL, leave allocations behind at
# exit that LeakSanitizer cannot even name; the SDL backend's tests run without leak checks
# (every other sanitizer check stays on).
set(SDL_TEST_ENV "")
if(SANITIZE)
  set(SDL_TEST_ENV "ASAN_OPTIONS=detect_leaks=0")
endif()
game_tests(test_engine_sdl ${PROJECT_SOURCE_DIR}/tests/engine GLOB "Sdl*.cpp" LIBS app_lib ENV ${SDL_TEST_ENV})
# One of them reads a window back from a private X server.
pkg_check_modules(X11 IMPORTED_TARGET x11)
if(TARGET test_engine_sdl AND X11_FOUND)
  target_link_libraries(test_engine_sdl PRIVATE PkgConfig::X11)
  target_compile_definitions(test_engine_sdl PRIVATE HAVE_X11=1)
endif()
game_tests(test_e2e ${PROJECT_SOURCE_DIR}/tests/e2e LIBS app_lib)
