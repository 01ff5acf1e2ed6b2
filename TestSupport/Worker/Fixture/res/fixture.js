globalThis.fixtureResourceLoaded = true;
