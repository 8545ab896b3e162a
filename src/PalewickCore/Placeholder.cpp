namespace palewick {}
