#pragma once
// Forward declarations of the affinity types, so headers that only pass them around include little.

class AddAffinityCommand;
class AddKeyCommand;
class Affinity;
class AffinityBar;
class AffinityBranchCommand;
class ShowNotificationCommand;
class UnlockCGCommand;
struct AffinityDictionary;
struct AffinityKey;
struct UnlockableKey;
struct UnlockableKeyDictionary;
