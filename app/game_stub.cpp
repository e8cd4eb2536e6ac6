// Keeps the game library non-empty while the game's own components are still to come.
namespace skybird {
int GameLibraryAnchor() { return 0; }
}
