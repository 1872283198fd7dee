// The screen wipes: three ways of blanking the screen before a menu is drawn,
// one of them chosen at random each time.
#pragma once

namespace vora {

// Wipes the screen in one of the three ways, each equally likely.
void TransitionEffect();
void WipeColumns();
void WipeRows();
void WipeQuarters();

}  // namespace vora
