// Start-up work that the main thread would otherwise wait for, begun early
// on a thread of its own so that it is done by the time the main thread
// needs it. The thread is joined when the returned object ends; what it
// prepared is kept by the library it belongs to, so the main thread's later
// call finds it ready (or, when it comes first, does the work itself as it
// always would: the libraries allow both at once).
#pragma once

#include <thread>

namespace cv {

// Loads the font configuration (fontconfig's settings and font caches,
// about 3 ms) while the QApplication is being made, which takes far longer
// and needs no font: the first text measured finds it loaded. Call before
// the QApplication, while no other thread runs: it sets the environment's
// locale first, as the QApplication would.
std::jthread warm_font_configuration();

// Connects to the session bus, which the accessibility bridge of the X11
// and Wayland platforms asks for on the first widget text it hears of, and
// waits for: a round trip on a desktop, and where there is no bus the
// attempt to start one, several milliseconds. Call after the QApplication
// and before the first widget, and end the thread before the QApplication
// ends. Other platforms have no bridge: no bus is asked for, and the thread
// returned is empty.
std::jthread warm_session_bus();

}  // namespace cv
