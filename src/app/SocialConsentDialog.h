#pragma once
// The consent dialog of the social-login stand-in in a window: the service's question "may the game see
// your public profile and email address?" as a two-button popup over whatever scene is up, answered by
// the player's click. The headless runner answers it from its command line instead (--social).

namespace SocialConsentDialog {

inline constexpr const char* Title = "Social Login";
inline constexpr const char* Allow = "Continue";
inline constexpr const char* Deny = "Cancel";

// From now on the stand-in asks the player through this dialog; Remove() stops that.
void Use();
void Remove();

}  // namespace SocialConsentDialog
