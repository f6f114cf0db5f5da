demo.section("Offline page", "Opens an address where nothing listens; the shell shows its offline page, " +
    "which comes back here on its button or by itself within 10 s.", [
  {
    label: "Go offline",
    run: async () => {
      location.href = "https://localhost:8444/app/morvane";
      return "navigating…";
    },
  },
]);
