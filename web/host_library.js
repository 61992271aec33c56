// The import of web/binding.cc: the worker script puts hostWrite on the
// module object it creates.
mergeInto(LibraryManager.library, {
  dravnikHostWrite: function (bytes, size) {
    return Module['hostWrite'](bytes >>> 0, size >>> 0);
  },
});
