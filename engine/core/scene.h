#pragma once
// Scenes are JSON files under resources/Scenes, loaded by name or by index in the build list.
// A load destroys every root node not marked to survive loads, builds the new tree, then fires
// the scene-loaded notification. Loads requested during a frame happen at its end.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Node;

class SceneManager {
  public:
    /// The scenes that LoadScene(index) addresses, in index order ("Main", "Game").
    static void SetBuildScenes(std::vector<std::string> names);
    static const std::vector<std::string>& buildScenes();
    /// Requests a load; performed at the end of the current frame (or at once when no frame runs).
    static void LoadScene(const std::string& name);
    static void LoadScene(int buildIndex);
    /// Loads at once (start-up and tests).
    static bool LoadSceneNow(const std::string& name);
    static const std::string& activeSceneName();
    static int activeSceneIndex();
    static int sceneCount() { return 1; }
    /// Subscribes to the scene-loaded notification (scene name, load mode 0 = single).
    static int AddSceneLoaded(std::function<void(const std::string&, int)> fn);
    static void RemoveSceneLoaded(int id);

    /// Root nodes of the active scene followed by the persistent ones.
    static std::vector<Node*> Roots();
    /// Finds a node by path from any root: "wind/Smoke" looks for root "wind", child "Smoke".
    static Node* FindNode(const std::string& path);

    // --- engine internals ---
    static void AddRoot(std::unique_ptr<Node> n);
    static std::unique_ptr<Node> DetachRoot(Node* n);
    static void PerformPendingLoad();
    static bool HasPendingLoad();
    /// Destroys every root (persistent ones too); used at shutdown and between tests.
    static void DestroyAll();
};

}  // namespace eng
