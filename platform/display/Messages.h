#ifndef PLATFORM_DISPLAY_MESSAGES_H
#define PLATFORM_DISPLAY_MESSAGES_H

// Texts of the display back end, each exactly as it reaches stderr. Names,
// numbers and SDL's error texts travel as arguments.

namespace display {
namespace msg {

constexpr char const kLoaderError[] = "%s";
constexpr char const kUnresolvedSymbol[] = "##########----- Could not resolve symbol '%s'\n";
constexpr char const kMissingFunction[] = "##########----- Error loading sdl function %s()\n";
constexpr char const kWindowFailed[] = "Window could not be created! SDL Error: %s\n";
constexpr char const kRendererFailed[] = "Renderer could not be created! SDL Error: %s\n";
constexpr char const kTextureFailed[] = "Texture could not be created! SDL Error: %s\n";
constexpr char const kSurfaceFailed[] = "Window surface could not be returned! SDL Error: %s\n";
constexpr char const kEventQueueError[] = "Error reading the event queue: %s\n";
/// The X server ended or the connection to it broke: the window is gone.
constexpr char const kDisplayLost[] = "Lost the connection to the display: the window is gone\n";
constexpr char const kUndefinedScancode[] = "Warning! Undefined scan symbol: '%d'. Event will be discarded!\n";
constexpr char const kTreeParentNotFound[] = "Error: In CTreeView::createChildLabel(). Parent label not found. Could "
                                             "not create child label '%s' in the treeView!\n";

}  // namespace msg
}  // namespace display

#endif
