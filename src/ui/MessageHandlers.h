#pragma once
// The server's "Message" and "PopupMessage" events. Registered once for the whole
// process (not removable); each message goes to the box of whichever screen is up.
namespace Tools {

void RegisterMessageHandlers();

}  // namespace Tools
