#pragma once

// True when the session names a display that windows could be shown on.
bool HasDisplay();
