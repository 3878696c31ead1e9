#pragma once
// Forward declarations of the content-delivery types, so headers that only pass them around include
// little.

class LoadingBar;
class SceneLoader;
