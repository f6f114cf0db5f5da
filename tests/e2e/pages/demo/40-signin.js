// The shared sign-in: sign in on the (demo) platform, store that sign-in for the platform's other desktop
// apps, ask for it, and sign out everywhere.
(() => {
  let access = "";
  const invoke = (cmd, args) => demo.api().core.invoke(cmd, args || {});
  const post = async (path, body, bearer) => {
    const headers = {"Content-Type": "application/json"};
    if (bearer) headers.Authorization = "Bearer " + bearer;
    const reply = await fetch(path, {method: "POST", headers, body: JSON.stringify(body)});
    if (!reply.ok) throw `${path}: ${reply.status}`;
    return reply.json();
  };
  demo.section("Shared sign-in",
    "Sign in on the platform, then store it for the other desktop apps (mint from the access token, or " +
    "share through a ticket). The next start of the app signs in by itself; sign out everywhere ends it.", [
    {label: "Sign in on the platform", run: async () => {
      access = (await post("/api/auth/login", {})).token;
      return "signed in on the platform (access token kept in this page)";
    }},
    {label: "Store it (mint)", run: async () => invoke("torvi_signin_mint", {access})},
    {label: "Store it (share a ticket)", run: async () => {
      const {ticket} = await post("/api/sso/ticket", {panel: "oxel-desktop"}, access);
      return invoke("torvi_signin_share", {ticket});
    }},
    {label: "Is a sign-in stored?", run: async () => invoke("torvi_signin_state")},
    {label: "Sign out everywhere", run: async () => invoke("torvi_signin_forget")},
    {label: "Sign out everywhere and here", run: async () => invoke("torvi_signin_forget_here")},
    {label: "Session cookie", run: async () => document.cookie || "(none)"},
  ]);
})();
