// Linked in front of the game after fizzlebrook_pre.js: writes the resources that the page's
// loader (index.html, window.fizzLoader) fetches under /resources. Main waits for the "launch"
// packs; the others are written as they come, and engine/platform/web_files.cpp hears of each
// file through Module.fizzFiles (eng::Resources::Expect and Arrived).
(function () {
  var loader = typeof window === 'object' ? window.fizzLoader : null;
  if (!loader) return;
  var ROOT = '/resources/';
  var written = {};
  var arrived = [];

  function write(pack, buffer, tell) {
    pack.files.forEach(function (f) {
      var path = ROOT + f[0];
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
      FS.writeFile(path, new Uint8Array(buffer, f[1], f[2]));
      written[f[0]] = true;
      if (tell) arrived.push(f[0]);
    });
  }

  Module['fizzFiles'] = {
    // [[path, width, height, startup], ...]: the files not written yet.
    expected: function () {
      return loader.files().filter(function (f) { return !written[f[0]]; });
    },
    // The game asks for a file still on its way: the rest is fetched now.
    want: function (path) { loader.fetchRest('the game asked for ' + path); },
    // The paths written since the last call.
    takeArrived: function () {
      var list = arrived;
      arrived = [];
      return list;
    },
  };

  Module['preRun'] = [].concat(Module['preRun'] || [], [function () {
    // Every folder exists from the start, so that a sheet still on its way is a folder.
    loader.files().forEach(function (f) {
      var path = ROOT + f[0];
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
    });
    addRunDependency('fizz-launch');
    loader.launch.then(function (list) {
      list.forEach(function (item) { write(item[0], item[1], false); });
      removeRunDependency('fizz-launch');
    }, function (e) {
      abort('the game files did not come: ' + e);
    });
    loader.onPack(function (pack, buffer) { write(pack, buffer, true); });
  }]);
})();
