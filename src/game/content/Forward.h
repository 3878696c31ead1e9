#pragma once
// Forward declarations of the content-delivery types, so headers that only pass them around include
// little.

class AssetBundleManager;
class LoadingBar;
class Operation_LoadAssetBundle;
class SceneLoader;
struct LoadBundleJob;
