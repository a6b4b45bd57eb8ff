#pragma once
// Whether the desktop has a web browser to show pages in. xdg-open starts
// and reports success even when nothing stands behind it, so the program
// asks before it hands a page over.

namespace quillock {

// True with a browser named by $BROWSER, a browser alternative or a known
// browser on the PATH, or a default handler for web addresses (xdg-mime);
// also when the desktop cannot be asked (the opener then tries).
bool WebBrowserKnown();

}  // namespace quillock
