// The imports of web/binding.cc: the worker script puts hostRead and
// hostWrite on the module object it creates.
mergeInto(LibraryManager.library, {
  dravnikHostRead: function (buffer, size) {
    return Module['hostRead'](buffer >>> 0, size >>> 0);
  },
  dravnikHostWrite: function (bytes, size) {
    return Module['hostWrite'](bytes >>> 0, size >>> 0);
  },
});
