namespace orvane { int frameworkPlaceholder() { return 0; } }
