"""The Tarvix add-in host inside LibreOffice: shared by the extension's components."""
