// A library that loads but has no SendMAPIMail, for the callers' stop.
extern "C" __attribute__((visibility("default"))) int SendMAPIMailW() { return 0; }
