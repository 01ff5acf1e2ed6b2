window.fixtureApp = { started: true, name: "Fixture app – résumé" };
