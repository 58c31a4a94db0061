// Replaced by the SDL backend.
namespace mk::sdl {}
