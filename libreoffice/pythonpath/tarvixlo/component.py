"""What every component of the extension tells LibreOffice about itself."""

import unohelper
from com.sun.star.lang import XServiceInfo


class ServiceInfo(XServiceInfo):
    """XServiceInfo from the class's IMPLEMENTATION name and SERVICES tuple."""

    IMPLEMENTATION = ""
    SERVICES = ()

    def getImplementationName(self):
        return self.IMPLEMENTATION

    def supportsService(self, name):
        return name in self.SERVICES

    def getSupportedServiceNames(self):
        return self.SERVICES


def register(component_class):
    """The module's g_ImplementationHelper, through which LibreOffice creates the component."""
    helper = unohelper.ImplementationHelper()
    helper.addImplementation(component_class, component_class.IMPLEMENTATION,
                             component_class.SERVICES)
    return helper
